#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

// How far an export is: files written so far, of how many. Called on the interface
// thread, first with (0, total).
using PdfExportProgress = std::function<void(int written, int total)>;

// Writes one PDF per model vendor of a stored chat under "ORVANE Prompt PDFs"/
// "<title> - orvane"/"<Vendor> - <title>"/, each exchange's prompt and answer drawn
// from their markdown. Every export gets a chat folder of its own: when that name is
// taken, the first free one of "<title> - orvane (2)", "(3)", ... The documents are made
// on file threads; the interface thread only reads the chat and starts the work. Gives
// the chat folder's path; the empty text when the chat has no answers (nothing is
// created) or when anything fails (logged; files written for earlier vendors stay).
QCoro::Task<QString> exportChatToPdfs(qint64 chatId, QString title, PdfExportProgress progress = {});

// The title as the export's names use it: cleaned, "Chat" for none, at most 100
// characters.
QString pdfTitleName(const QString &title);

// The vendor key of a model id: before its first "/", else before its first "_", else
// the whole id; "General" for none.
QString providerOf(const QString &modelName);
// The vendor's name as the export shows it.
QString displayProvider(const QString &vendorKey);
// A name part for a folder or file: every character other than an ASCII letter or
// digit, "_", "-" or white space becomes "_", then the ends are trimmed.
QString cleanPdfName(const QString &text);
