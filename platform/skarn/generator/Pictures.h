#pragma once

// The pictures of the resource bundle and of the demo installation (seals,
// room and chat pictures), drawn in code. Strip tiles are drawn on the key
// colour (magenta) that the client's image lists make transparent, with hard
// edges so no fringe of the key colour remains.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace Pictures {

// Image-list strips, one row of tiles each.
QImage userLevelStrip(); // 16 x 16: faces 0-38, no-speech 39, user 40, camera 41, mics 42-46
QImage userOrderStrip(); // 16 x 16: rank icons 47-174, four animation frames per rank
QImage userHeadStrip();  // 40 x 40: faces 0-38
QImage microTypeStrip(); // 16 x 16: microphone kinds 0-5
// 16 x 16: the user menu's gift 0, details 1, private video 2, microphone 3,
// invitation 4, private microphone's end 5, temporary manager 6, chat ban 7
QImage userMenuStrip();
QImage hallNavigationStrip(); // 42 x 41: hall areas

QList<QImage> loginBarFrames();
QList<QImage> downloadFrames();
QList<QImage> videoBackFrames();
QList<QImage> videoWaitFrames();
QList<QImage> iconLegendFrames();
QImage loginHint();
// The spectrum display's bar, whose bottom rows make each bar.
QImage spectrumBar();

// A seal as the seal list shows it (65 x 32) and as the user list draws it (45 x 22).
QImage sealBitmap(const QString& name, int sealId);
QImage sealPng(const QString& name, int sealId);
// 30 x 30: a gift's picture, coloured by its number, with its name's first character.
QImage giftPicture(const QString& name, int giftId);

// The room's pictures in the demo installation's "Dat" folder.
QImage noteBackground();                                      // the room note's tile
QList<QImage> userIconFrames(int code, const QString& title); // 16 x 16 rank icon
QList<QImage> arrowFrames(); // 24 x 16, an arrow pointing right that moves to and fro

// The chat pictures of the demo installation. The emoticons of "Emotions" are
// numbered across their three sets; the top-left pixel of every frame is
// transparent, as the emoticon chooser takes its colour for the transparent one.
QList<QImage> emoticonFrames(int number);       // 1-50: 24 x 24 round faces, four frames
QList<QImage> memberEmoticonFrames(int number); // 51-100: 24 x 24 faces with a gold crown
QList<QImage> bigEmoticonFrames(int number);    // 101-124: 40 x 40 faces with a gesture
QString emoticonName(int number);               // 1-124: what the picture shows, in Chinese
QList<QImage> vipEmoticonFrames(int number);    // 1-20: 24 x 24 gold and jewel faces
// A 160 x 40 banner of a coloured word: the word in bold on a ribbon, a glint passing.
QList<QImage> colourWordFrames(const QString& word, const QColor& colour);

} // namespace Pictures
