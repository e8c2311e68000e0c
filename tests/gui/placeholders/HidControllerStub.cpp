// Stands in for hid/HidController.cpp until that is merged: a controller that lists nothing.
#include "hid/HidController.h"

namespace hid {

HidController::HidController(std::unique_ptr<Backend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

HidController::~HidController() = default;

} // namespace hid
