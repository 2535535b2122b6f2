#pragma once

#include <QString>

// Markdown to HTML by the rules of GitHub Flavored Markdown (tables, task lists,
// strike-through, autolinks), with GitHub's tag filter: raw <title>, <textarea>,
// <style>, <xmp>, <iframe>, <noembed>, <noframes>, <script> and <plaintext> tags come
// out as text.
QString markdownToHtml(const QString &markdown);
