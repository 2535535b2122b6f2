#include "usage_table.h"

UsageTable::UsageTable(QWidget *parent)
    : QWidget(parent)
{
}
