#pragma once
// Pictures built ahead of the scene that shows them. When the next scene is
// known (its choice starts the fade-out of the one before, or a stage file
// was named on the command line), the images it will load are decoded and
// their textures built on a worker while the frames go on; the new scene's
// loads then take the finished textures instead of building them in its
// first frame.
//
// A prepared texture is taken only when it is exactly what the load would
// build at that moment: the same decoded image (the file unchanged), the same
// key colour, format and size. Otherwise the load builds its own, so what is
// drawn never depends on how far the worker got.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/dd_texture.h"

namespace host {
struct DecodedImage;
}

// One image a scene will load: its game path and whether the transparent
// colour is keyed out; `count` textures of it (a mirrored load builds two).
struct DDPictureOrder {
  std::string strFile;
  int bColorKey = 0;
  int nCount = 1;
};

// The frame thread names the images of the scene it is about to enter. What
// was prepared before and not taken is dropped first. Without a Direct3D
// context only the decoding is done ahead (into the image cache).
void DDPreparePictures(std::vector<DDPictureOrder> orders);
// The orders for the rows `lpIndices` of the surface table, as DDLoadSurfaces
// would load them (rows of blank work surfaces need none).
void DDAddRowOrders(std::vector<DDPictureOrder>& orders, const int* lpIndices, int nCount);
// Stops the workers once they are through the orders they hold, joins them
// and frees what was prepared and not taken: called once the scene's loads
// are done, and at shutdown (also when the display is lost, once the frame
// thread has stopped).
void DDDropPreparedPictures();
// How many prepared textures wait to be taken (after waiting for the
// workers).
int DDPreparedPictureCount();

// The texture of a picture file as the Direct3D loader builds it: `image`
// brought to the format, transparent black where keyed, black past its edges
// up to tw x th; null when the memory cannot be had.
std::unique_ptr<cTexture> DDBuildPictureTexture(const host::DecodedImage& image, int tw, int th, bool keyed,
                                                uint32_t key, bool sixteen);
// Before the frame thread reads `file`: an order of it that no worker has
// started is taken back (the load builds the picture itself at once); one a
// worker is building is waited for, so that the image is decoded once and
// its prepared texture matches what the load reads.
void DDAwaitPreparedPicture(const std::string& file);
// A picture that play may show later (keyed as bColorKey == 1 keys it) is
// decoded and its texture built now, while a scene loads: the load that
// shows it takes the texture when it is exactly what it would build then.
// What cannot be read is left to that load, which reports it.
void DDBuildPictureAhead(const std::string& file, int bColorKey);
// After the load of scene `scene`, what is kept for the next entry's
// pictures and work surfaces: as much as the largest scene's pictures took
// so far, as far as the pixel memory in use and kept stays within
// kPixelMemoryBound, made ready in the background while it plays; what was
// kept beyond it is given back. A run that enters no other scene (`scene`
// negative) keeps nothing.
inline constexpr std::size_t kPixelMemoryBound = std::size_t{56} << 20;
void DDKeepPictureMemory(int scene);
// Frees the pictures built ahead and not taken (the scene that built them
// ends).
void DDDropPicturesAhead();
// Tests: while held, no worker starts an order (as when the workers get no
// processor time).
void DDHoldPicturePreparation(bool held);
// The frame thread's load of `file` (decoded as `image`) takes a prepared
// texture that matches it exactly (after DDAwaitPreparedPicture's waiting);
// null when none does.
std::unique_ptr<cTexture> DDTakePreparedPicture(const std::string& file, const host::DecodedImage* image, int tw,
                                                int th, bool keyed, uint32_t key, bool sixteen);
