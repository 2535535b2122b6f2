#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QList>

class QVBoxLayout;

// The model picker of one platform slot: a 280 by 360 scrolling list of the given
// catalogue entries, the slot's current choice first, each with a dot that is green for
// a model that keeps no data. A row's tap makes that model the choice of the slot being
// edited, remembers it for later starts and closes the picker; a tap outside only closes.
class ModelSelectorPopover : public QFrame
{
    Q_OBJECT
public:
    explicit ModelSelectorPopover(QList<QJsonObject> models, QWidget *parent = nullptr);

    // Shows the picker above the anchor, its bottom-start corner at the anchor's top-end
    // corner (mirrored from right to left). Deletes itself when closed.
    void openAgainst(QWidget *anchor);
    // The ids of the rows, in the order shown.
    QStringList shownIds() const { return m_ids; }
    // Picks the row at `row`, as its tap does.
    void pick(int row);

signals:
    void picked(const QString &modelId);

private:
    QStringList m_ids;
};
