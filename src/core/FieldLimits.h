#pragma once

#include <QString>
#include <QVariant>

struct FieldInfo;

// What a database column can hold, checked before a value is written, so the user reads which field and
// what limit instead of the engine's "string right truncation" or "numeric value is out of range".
namespace fieldlimits {

// The message for a value the column cannot hold ("Tên học sinh dài tối đa 100 ký tự"), or an empty text
// when it fits. caption names the field for the user; the field's name when empty.
QString problem(const FieldInfo& field, const QVariant& value, const QString& caption = {});

// Throws AppError with problem()'s message when the value does not fit.
void check(const FieldInfo& field, const QVariant& value, const QString& caption = {});

// The longest text a column holds, in characters; 0 when it is not a text column or has no limit.
int maxTextLength(const FieldInfo& field);

} // namespace fieldlimits
