#pragma once

class QWidget;

// The one appearance hook. A widget with a look of its own (colours, fonts, the texts
// of the language in force, mirrored pictures) derives from TsLook beside its Qt base
// and keeps that look in applyLook(), which its constructor calls once. After every
// switch of theme or language the framework calls applyLook() again: at once while the
// widget is visible, otherwise once, when it is next shown. Widgets never connect to
// the appearance's signals themselves.
class TsLook
{
public:
    virtual ~TsLook() = default;

    // Brings every widget with a look up to the appearance in force (the appearance calls
    // it after each switch). Parents come before their children.
    static void appearanceSwitched();
    // Whether the widget has a switch to catch up with when it is next shown.
    static bool isStale(const QWidget *widget);

protected:
    // Re-reads the texts and re-applies the theme's colours and styles. It must not force
    // a layout (no adjustSize(), no layout activation): the toolkit lays out once, later.
    virtual void applyLook() = 0;

private:
    friend class TsLookCatchUp;
    bool m_lookStale = false;
};
