#pragma once

#include <QString>
#include <QStringList>

// The md4c flags by which every answer is read: GitHub Flavored Markdown (tables, task
// lists, strike-through, autolinks) with raw HTML taken as text.
unsigned answerMarkdownFlags();

// Whether a link of an answer may go to the address: http, https and mailto only.
bool isPermittedLink(const QString &href);

// Markdown to HTML by the rules of GitHub Flavored Markdown. The text is a model's, so
// nothing in it becomes markup of its own: raw HTML comes out as text, a link keeps only
// an http, https or mailto target (any other link becomes its text), and an image is
// kept only when its source is an existing file inside one of imageFolders (any other
// image becomes its description, as text).
QString markdownToHtml(const QString &markdown, const QStringList &imageFolders = {});
