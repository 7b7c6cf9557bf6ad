#pragma once

// Who may do what on the platform, by user type and level codes: shared by
// the hall, the room window and the room service.

// Site staff: types 255, 70, 235 and 80.
bool IsSiteStaff(int userType);
// Site staff, and type 10 from level 1050, may enter rooms hidden.
bool MayEnterHidden(int userType, int userLevel);
// Site staff, and type 10 from level 1096, enter locked rooms without the password.
bool SkipsRoomPassword(int userType, int userLevel);
// Whether a viewer of the given type and level is shown a user who entered
// hidden with the given type: types 70, 50, 235, 255 and levels 1096, 1095,
// 1090 see hidden users, except hidden users of types 70, 235 and 255, whom
// only types 70, 235 and 255 see.
bool MaySeeHiddenUser(int viewerType, int viewerLevel, int hiddenType);

// VIP levels (1010 and up) throw the dice and answer automatically; the
// guest level 1080 lies among them but is no VIP.
bool IsVip(int userLevel);
// A level of the 10 range (1000-1099) from the given level up, the guest
// level excepted: the level rights of the user menu.
bool HasLevelRight(int userLevel, int fromLevel);
// The weight of a level among users of one type: a level of 1050-1099
// other than the guest level counts as its number, any other as 0.
int LevelRightWeight(int userLevel);
// Whether a user of one rank may act on another: a higher type (low byte),
// or, with equal types below 29, a higher level weight.
bool Outranks(int senderType, int senderLevel, int targetType, int targetLevel);
