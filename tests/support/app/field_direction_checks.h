#pragma once

class QTextEdit;

// Checks a shown, editable field of several lines for where its text stands. Empty, its
// caret stands at the interface's reading start (the right in right to left). Arabic
// typed as an Arabic keyboard sends it, then a Latin line: each paragraph starts at its
// own text's side. Emptied again, the caret goes back to the interface's start; a paste
// of a Latin line and an Arabic one puts each on its own side. A failure is recorded
// with the test's other failures (QTest::currentTestFailed()).
void verifyParagraphsTakeTheirOwnDirection(QTextEdit *field, bool rightToLeftInterface);

// The rows of a test of a field in either language: the columns "madeIn" and "shownIn"
// name the language in force when the field is made and when it is checked, so that
// each language is met from the start and after a switch at run time.
void addFieldLanguageRows();
