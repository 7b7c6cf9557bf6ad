#pragma once

// What a nickname must be, wherever one is chosen (registration, the
// profile save): 1 to 30 GBK bytes after trimming, every character one GBK
// can hold and none a control character.

#include <QString>

// The refusal text, or empty when the nickname (already trimmed) is fine.
QString NicknameProblem(const QString& nickName);
