#include "field_direction_checks.h"

#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Whether the caret at a position of the text stands in the right half of the field.
bool atTheRight(QTextEdit *field, int position)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(position);
    return field->cursorRect(cursor).center().x() > field->viewport()->width() / 2;
}

int secondParagraph(QTextEdit *field)
{
    return field->document()->findBlockByNumber(1).position();
}

} // namespace

void verifyParagraphsTakeTheirOwnDirection(QTextEdit *field, bool rightToLeftInterface)
{
    QCOMPARE(atTheRight(field, 0), rightToLeftInterface);

    field->setFocus();
    for (const QChar letter : QStringLiteral("مرحبا بكم")) // typed as an Arabic keyboard sends it
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("Hello there"));
    QVERIFY(atTheRight(field, 0)); // the Arabic paragraph starts at the right
    QVERIFY(!atTheRight(field, secondParagraph(field)));

    field->clear();
    QCOMPARE(atTheRight(field, 0), rightToLeftInterface);
    field->insertPlainText(QStringLiteral("Hello\nمرحبا")); // as a paste puts it in
    QVERIFY(!atTheRight(field, 0));
    QVERIFY(atTheRight(field, secondParagraph(field)));
}

void addFieldLanguageRows()
{
    QTest::addColumn<QString>("madeIn");
    QTest::addColumn<QString>("shownIn");
    QTest::newRow("english") << "en"
                             << "en";
    QTest::newRow("arabic from the start") << "ar"
                                           << "ar";
    QTest::newRow("switched to arabic") << "en"
                                        << "ar";
    QTest::newRow("switched to english") << "ar"
                                         << "en";
}
