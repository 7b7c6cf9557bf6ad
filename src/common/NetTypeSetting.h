#pragma once

// The preferred login network (0 or 1), kept in the user's settings of the
// organisation "ZedaRavu" under "NetType". Reading a missing value stores 0.
int ReadNetType();
void WriteNetType(int value);
