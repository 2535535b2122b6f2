#pragma once

#include "pdf_blocks.h"

#include <QByteArray>
#include <QStringList>

// The document's font families: Noto Naskh Arabic, then Noto Sans for the Latin
// letters that it lacks. Loaded once from the resources; throws std::runtime_error when
// a face is missing.
QStringList pdfFontFamilies();

// Lays the blocks out on A4 portrait pages with 2 cm margins, each page starting with
// the header (title at the start, vendor at the end), breaking between lines so
// nothing is clipped, and gives the PDF's bytes. Throws std::runtime_error.
QByteArray renderPdf(const PdfBlockList &blocks, const QString &headerTitle, const QString &headerVendor);
