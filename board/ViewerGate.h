// SPDX-License-Identifier: GPL-3.0-or-later
// The rule in front of every route of the board: it takes every request that refuses()
// (one without the viewer's password), whatever its path, so that no page, script or
// stream is served to it, including those of routes added later. Added first, it is
// tried first.
#pragma once

#include <QHttpServerRouterRule>
#include <functional>

namespace board {

class ViewerGate : public QHttpServerRouterRule
{
public:
    using Refuses = std::function<bool(const QHttpServerRequest&)>;

    ViewerGate(Refuses refuses, const QString& pathPattern, QHttpServerRequest::Methods methods,
               RouterHandler handler)
        : QHttpServerRouterRule(pathPattern, methods, std::move(handler)), m_refuses(std::move(refuses))
    {
    }

protected:
    bool matches(const QHttpServerRequest& request, QRegularExpressionMatch*) const override
    {
        return m_refuses(request);
    }

private:
    Refuses m_refuses;
};

} // namespace board
