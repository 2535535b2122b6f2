// An answer's road to the screen: its markdown is written into the answer view's document,
// which is laid out at a pane's width with the app's fonts. Whatever the answer holds,
// this ends in bounded time and loads nothing the answer names. Input: the answer.
//
// fuzz_answer_layout.options sets the time limit per input, 20 s of wall time, and the
// largest input, 16 KB, tried from the start (libFuzzer would otherwise stay near the
// largest seed's size for a long time). The largest seed takes well under a second
// under the sanitizers, so the limit holds also at the lowest priority on a busy
// machine (5 s did not), while a layout whose cost explodes with nesting, as raw tables
// nested 25 deep (375 bytes) once did, is still caught.
#include "custom_code/functions/answer_document.h"
#include "fuzz_support.h"
#include "tessel/util/resource_font.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// Counts what the document asks to load; an answer's images are shown as their text.
class CountingDocument : public AnswerDocument
{
public:
    int loads = 0;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        ++loads;
        return AnswerDocument::loadResource(type, name);
    }
};

AnswerFonts layoutFonts()
{
    static const AnswerFonts fonts = [] {
        const QDir folder(QStringLiteral(":/assets/fonts"));
        QStringList families;
        for (const QString &name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
            for (const QString &family : QFontDatabase::applicationFontFamilies(addResourceFont(folder.filePath(name))))
                if (!families.contains(family))
                    families.append(family);
        }
        QFont f;
        f.setFamilies(families); // Epilogue first, then the Arabic and the Latin Noto faces
        f.setPixelSize(14);
        return answerFonts(f);
    }();
    return fonts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    silenceQtMessages();
    // Fonts need an application; it sees only the program's name, not libFuzzer's flags.
    // It stays to the end of the process: destroyed among the exit handlers, after Qt's
    // thread storage, it would crash.
    static int qtArgc = *argc > 0 ? 1 : 0;
    static char *qtArgv[] = {*argc > 0 ? (*argv)[0] : nullptr, nullptr};
    static QGuiApplication *app = new QGuiApplication(qtArgc, qtArgv);
    Q_UNUSED(app);
    layoutFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CountingDocument document;
    document.setDefaultFont(layoutFonts().text);
    document.setTextWidth(360);
    document.setAnswer(fuzzText(data, size), layoutFonts().codeFamily);
    document.alignRowBaselines();
    const QSizeF laidOut = document.documentLayout()->documentSize();
    FUZZ_CHECK(laidOut.height() >= 0, "the answer is laid out");
    FUZZ_CHECK(document.loads == 0, "nothing the answer names is loaded");
    return 0;
}
