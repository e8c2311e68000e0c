// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageSetup.h"

#include "PrintServer.h"

#include <iterator>

namespace kv3 {

namespace {

constexpr double kCmPerInch = 2.54;
// IPP gives media sizes and margins in hundredths of a millimetre.
constexpr double kIppUnitsPerMm = 100;

void readResolution(ipp_attribute_t* attr, PageSetup& setup)
{
    ipp_res_t units = IPP_RES_PER_INCH;
    int y = 0;
    const int x = ippGetResolution(attr, 0, &y, &units);
    if (x <= 0 || y <= 0)
        return;
    const double perInch = units == IPP_RES_PER_CM ? kCmPerInch : 1.0;
    setup.dpiX = x * perInch;
    setup.dpiY = y * perInch;
    setup.resolutionFromQueue = true;
}

int integerMember(ipp_t* collection, const char* name)
{
    ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? ippGetInteger(attr, 0) : 0;
}

void readMedium(ipp_attribute_t* attr, PageSetup& setup)
{
    ipp_t* medium = ippGetCollection(attr, 0);
    ipp_attribute_t* sizeAttr = ippFindAttribute(medium, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
    const int width = integerMember(size, "x-dimension");
    const int height = integerMember(size, "y-dimension");
    if (width <= 0 || height <= 0)
        return;
    setup.pageMm = QSizeF(width / kIppUnitsPerMm, height / kIppUnitsPerMm);
    setup.marginsMm = QMarginsF(integerMember(medium, "media-left-margin") / kIppUnitsPerMm,
                                integerMember(medium, "media-top-margin") / kIppUnitsPerMm,
                                integerMember(medium, "media-right-margin") / kIppUnitsPerMm,
                                integerMember(medium, "media-bottom-margin") / kIppUnitsPerMm);
}

} // namespace

std::optional<PageSetup> queryPageSetup(ServerConnection& server, const QByteArray& queue)
{
    static const char* const wanted[] = {"printer-resolution-default", "media-col-default"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queueUri(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    ipp_t* response = server.send(request, "/");
    if (!response)
        return std::nullopt;
    std::optional<PageSetup> setup;
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        setup.emplace();
        if (ipp_attribute_t* attr =
                ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION))
            readResolution(attr, *setup);
        if (ipp_attribute_t* attr = ippFindAttribute(response, "media-col-default", IPP_TAG_BEGIN_COLLECTION))
            readMedium(attr, *setup);
    }
    ippDelete(response);
    return setup;
}

} // namespace kv3
