#pragma once

#include <QString>
#include <optional>

// Navigation parameters travel as texts. A text parameter is carried unchanged (absent
// stays absent); a conversion that fails prints its error and gives absent.
std::optional<QString> serializeParam(const std::optional<QString> &param);
std::optional<QString> deserializeParam(const QString &param);
