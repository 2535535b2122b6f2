// The CSV files that an answer's tables make: whatever the answer and the labels hold,
// every file lands in its own folder under "ORVANE files" and nothing is written
// anywhere else. Input: the model label, a line feed, the prompt label, a line feed,
// then the answer.
#include "custom_code/actions/table_files.h"
#include "fuzz_support.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace {

// A home of its own, on a memory file system where there is one, so the many small
// writes stay cheap.
const QString &documentsFolder()
{
    static QTemporaryDir home(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/orvane-fuzz-XXXXXX")
                                                                        : QString());
    static const QString documents = [] {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }();
    return documents;
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString root = QDir(documentsFolder()).absolutePath();
    const QStringList parts = fuzzText(data, size).split(QLatin1Char('\n'));
    if (parts.size() < 3)
        return 0;
    const QString model = parts.at(0);
    const QString prompt = parts.at(1);
    const QString answer = QStringList(parts.mid(2)).join(QLatin1Char('\n'));

    for (const PendingTableFile &file : tableFilesOfAnswer(answer)) {
        FUZZ_CHECK(!file.title.isEmpty() && !file.title.contains(QLatin1Char('/'))
                       && !file.title.contains(QLatin1Char('.')),
                   "a title is one plain name");
    }

    // Without an application object the file work runs at once on this thread, so the
    // save has ended when the call returns.
    std::optional<QString> saved;
    const auto save = [&saved](QString answer, QString model, QString prompt) -> QCoro::Task<> {
        saved = co_await saveGeneratedTableFile(std::move(answer), std::move(model), std::move(prompt));
    };
    const QCoro::Task<> saving = save(answer, model, prompt);
    FUZZ_CHECK(saved.has_value(), "the save ends without an event loop");
    const QString first = *saved;
    const QString folder = root + QStringLiteral("/ORVANE files/") + safeFileName(prompt) + QLatin1Char('/')
        + safeFileName(model.trimmed().isEmpty() ? QStringLiteral("Model") : model);
    const QStringList written = filesUnder(root);
    FUZZ_CHECK(first.isEmpty() || written.contains(first), "the path given is a written file");
    FUZZ_CHECK(written.size() <= kMaxTableFilesPerAnswer, "at most the bound of files");
    for (const QString &path : written) {
        FUZZ_CHECK(QFileInfo(path).absolutePath() == folder, "every file stays in its folder");
        FUZZ_CHECK(path.endsWith(QLatin1String(".csv")), "only CSV files");
    }
    QDir(root).removeRecursively();
    return 0;
}
