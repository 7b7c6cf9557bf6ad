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
