#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

// Keeps the messages logged while it exists, those of every category or of one, and
// still passes each message on to the handler that was installed before the first
// capture. Captures may nest.
class LogCapture
{
public:
    LogCapture();
    explicit LogCapture(const QLoggingCategory &category);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    // How many captured lines match.
    qsizetype count(const QRegularExpression &pattern) const;
    bool contains(const QRegularExpression &pattern) const { return count(pattern) > 0; }
    bool contains(const QString &line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    static void dispatch(QtMsgType type, const QMessageLogContext &context, const QString &message);

    std::optional<QByteArray> m_category; // none: every category
    QStringList m_lines;
};
