#include "field_direction.h"

#include <QEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>

namespace {

// Applies the field's direction again after each change of its text or of the
// interface's direction.
class EmptyFieldDirection : public QObject
{
    Q_OBJECT
public:
    EmptyFieldDirection(QWidget *field, std::function<void()> apply) : QObject(field), m_apply(std::move(apply))
    {
        field->installEventFilter(this);
        m_apply();
    }

    void apply() { m_apply(); }

    static bool installedOn(const QWidget *field)
    {
        return field->findChild<EmptyFieldDirection *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            m_apply();
        return false;
    }

private:
    std::function<void()> m_apply;
};

} // namespace

void emptyFieldFollowsInterface(QLineEdit *field)
{
    if (EmptyFieldDirection::installedOn(field))
        return;
    const auto apply = [field] {
        // With text, the leading side of the text's own direction (Qt's default); empty,
        // the interface's start, whatever script the hint is in.
        const Qt::Alignment horizontal = field->text().isEmpty()
            ? Qt::AlignAbsolute | (field->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft)
            : Qt::Alignment(Qt::AlignLeading);
        const Qt::Alignment alignment = horizontal | (field->alignment() & Qt::AlignVertical_Mask);
        if (field->alignment() != alignment)
            field->setAlignment(alignment);
    };
    auto *watcher = new EmptyFieldDirection(field, apply);
    QObject::connect(field, &QLineEdit::textChanged, watcher, [watcher] { watcher->apply(); });
}

void emptyFieldFollowsInterface(QTextEdit *field)
{
    if (EmptyFieldDirection::installedOn(field))
        return;
    const auto apply = [field] {
        // While the field is empty the document takes the interface's direction, which
        // places the caret; once it holds text, none, so that every paragraph takes its
        // own text's.
        QTextDocument *document = field->document();
        const Qt::LayoutDirection direction = document->isEmpty() ? field->layoutDirection() : Qt::LayoutDirectionAuto;
        QTextOption option = document->defaultTextOption();
        if (option.textDirection() == direction)
            return;
        option.setTextDirection(direction);
        document->setDefaultTextOption(option);
    };
    auto *watcher = new EmptyFieldDirection(field, apply);
    QObject::connect(field->document(), &QTextDocument::contentsChanged, watcher, [watcher] { watcher->apply(); });
}

#include "field_direction.moc"
