// The test picture as a one-page job on the default printer.
#pragma once

class QImage;

namespace kv3 {

// Prints the picture at the origin of the printable area, one printer dot per picture
// pixel (nothing is drawn for a null picture). Throws Kv3Error when there is no default
// printer or it refuses the job.
void printPicture(const QImage& picture);

} // namespace kv3
