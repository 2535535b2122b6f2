#pragma once

class QLineEdit;
class QTextEdit;

// Qt's editors set each paragraph in its own text's direction, which is what a field
// should do: a Latin title stays left to right in the Arabic interface, and Arabic typed
// in the English one stands at the right. An empty field has no text to go by, and Qt
// then places the caret by the keyboard's direction and a hint by the hint's own script.
// These make an empty field take the interface's direction instead, so that its caret
// and its hint stand at the interface's reading start; they follow later switches of
// the direction. Calling one again for the same field changes nothing.
void emptyFieldFollowsInterface(QLineEdit *field);
void emptyFieldFollowsInterface(QTextEdit *field);
