#pragma once

#include "Modules/Network/DNS/DNSLookupModel.h" // DNSQueryHandle, shared with the lookup
#include "Modules/Network/DNS/DNSRecord.h"
#include "Modules/Network/DNS/DNSResolverEndpoint.h"
#include "Services/ServiceResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// How the propagation check asks one resolver for one record type of one name. The completion
// runs exactly once, on the calling thread (which runs an event loop), never inside query().
class DNSPropagationResolving
{
public:
    using Result = ServiceResult<QList<DNSRecord>, DNSResolverError>;
    using Completion = std::function<void(Result)>;

    virtual ~DNSPropagationResolving() = default;
    virtual std::shared_ptr<DNSQueryHandle> query(const QString &name, DNSRecordType type,
                                                  const DNSResolverEndpoint &server,
                                                  Completion completion) = 0;
};
