#pragma once

#include "backend/sqlite/sqlite_database.h"
#include "test_environment.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// The console line of a successful schema upkeep on a file made from the seed.
extern const char kSchemaOkLine[];

// Tells Qt Test to expect that line `times` more times.
void expectSchemaOk(int times = 1);

// A test's own folders (TestEnvironment) with the shared database made from the seed and
// open in them, its upkeep's console line expected; ending it closes the database
// before the folders go.
class TestDatabase : public TestEnvironment
{
public:
    TestDatabase();
    ~TestDatabase();
};

// The first column of the first row of a query on the open database; invalid when
// there is no row or the value is NULL.
QVariant queryScalar(const QString &sql, const QVariantList &params = {});

// How many descriptors of the process point at the file at path; -1 without /proc.
int openDescriptorsOf(const QString &path);
