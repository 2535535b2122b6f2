#pragma once

#include <QWidget>

// The usage view: the user's spending per model and month from the local usage log.
class UsageTable : public QWidget
{
    Q_OBJECT
public:
    explicit UsageTable(QWidget *parent = nullptr);
};
