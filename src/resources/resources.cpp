#include <QtGlobal>

// The images are linked in through an object library that registers them at
// load time; this function lets start-up register the bundle once more, as a
// visible step, without caring whether the linker kept the initialiser.
int qInitResources_tessaly_images();

void tessalyRegisterResources()
{
    qInitResources_tessaly_images();
}
