#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Writes one PDF per model vendor of a stored chat under "ORVANE Prompt PDFs"/
// "<title> - orvane"/"<Vendor> - <title>"/, each exchange's prompt and answer drawn
// from their markdown. Gives the chat folder's path; the empty text when the chat has
// no answers (nothing is created) or when anything fails (logged; files written for
// earlier vendors stay).
QCoro::Task<QString> exportChatToPdfs(qint64 chatId, QString title);

// The vendor key of a model id: before its first "/", else before its first "_", else
// the whole id; "General" for none.
QString providerOf(const QString &modelName);
// The vendor's name as the export shows it.
QString displayProvider(const QString &vendorKey);
// A name part for a folder or file: every character other than an ASCII letter or
// digit, "_", "-" or white space becomes "_", then the ends are trimmed.
QString cleanPdfName(const QString &text);
