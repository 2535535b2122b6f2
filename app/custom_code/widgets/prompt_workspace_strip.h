#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class PromptWindow;
class QScrollArea;

// The answers of the workspace session side by side: one answer pane per session pane,
// in the list's order, in one row that scrolls sideways. Up to three panes share the
// width; none is narrower than 325 px. Panes are built as they come into view; a pane
// keeps its state while the same model's pane stays at the same place.
class PromptWorkspaceStrip : public QWidget
{
    Q_OBJECT
public:
    explicit PromptWorkspaceStrip(QWidget *parent = nullptr);

    void setPanes(const QList<QJsonObject> &panes);

    // The width of every pane for the available width (absent: unbounded) and the
    // number of panes; the app state's pane width stands in when unbounded.
    static double paneWidthFor(std::optional<double> availableWidth, int paneCount);

    int paneCount() const { return int(m_slots.size()); }
    int paneWidth() const { return m_paneWidth; }
    // The pane at the index, or null while it has not come into view yet.
    PromptWindow *paneAt(int index) const;
    QString keyAt(int index) const;
    QScrollArea *scrollArea() const { return m_scroll; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Slot
    {
        QString key; // "pw_" and the model id
        QJsonObject pane;
        QWidget *box = nullptr;
        QPointer<PromptWindow> window;
        bool shown = false; // the window shows this pane at the current pane width
    };

    void layOutRow();
    void buildPanesInView();

    QScrollArea *m_scroll;
    QWidget *m_row;
    std::vector<Slot> m_slots;
    int m_paneWidth = 0;
};
