#pragma once

// What "确定" of the own profile does with the boxes: the checks in order,
// and the values saved. The password is digested exactly as typed (GBK
// bytes), as the login digests it; a new password empty after trimming is
// refused, since no login accepts it.

#include <QString>

struct ProfileInput
{
    QString nickName;
    bool changePassword = false;
    QString oldPassword;
    QString newPassword;
    QString confirmation;
    QString storedDigest;
};

struct ProfileOutcome
{
    // A refusal: its text and caption, and whether the password boxes empty.
    QString error;
    QString caption;
    bool emptyPasswords = false;
    // Accepted: the nickname's trimmed first line, and the new password's
    // digest (empty when the password stays).
    QString nickName;
    QString newDigest;

    bool accepted() const { return error.isEmpty(); }
};

ProfileOutcome CheckProfile(const ProfileInput& input);
