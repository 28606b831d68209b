#pragma once
// The names users give to items, templates, masters and folders: none of the forbidden characters
// \ / : , ; * ? " < > | (they would split a folder key or leave the folder a file lives in).
#include <QString>

bool HasForbiddenCharacter(const QString& text);
// The forbidden-character line that ends a refusal: a CR, then the eleven characters separated by blanks.
QString ForbiddenCharacterLine();
