#pragma once

// The seal pictures a room shows: the bitmaps "Seal/NNN.bmp" loaded with the
// catalogue, and the PNG pictures "Seal/NNN.png" loaded the first time a
// user carries that seal.

#include "ImageList.h"
#include "SealCatalogue.h"

// Loads the catalogue "Seal/seal.ini" when it is still empty and appends
// every entry's bitmap to the bitmap list, a placeholder for a missing one:
// an entry's picture is at its catalogue position.
void LoadSealCatalogue(SealCatalogue& catalogue, ImageList& bitmaps);
// The same from another folder of seals.
void LoadSealCatalogue(SealCatalogue& catalogue, ImageList& bitmaps, const QString& folder);

// The index in the PNG list of the picture of a seal key, loading it on
// first use; -1 for a key of 0 or less, a key the catalogue lacks or a
// missing picture.
int SealPictureIndex(int sealKey, SealCatalogue& catalogue, ImageList& pictures);
