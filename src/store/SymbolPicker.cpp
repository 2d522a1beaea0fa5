#include "store/SymbolPicker.h"

namespace {

class ProposalOnlyPicker final : public SymbolPicker {
public:
    QString validated(const QString& proposal, const QString&, const QString&,
                      const QSet<QString>& avoiding) const override
    {
        const QString cleaned = proposal.trimmed().toLower();
        const QString generic = QStringLiteral("folder");
        if (!cleaned.isEmpty() && cleaned != generic && !avoiding.contains(cleaned))
            return cleaned;
        return generic;
    }
};

} // namespace

std::shared_ptr<SymbolPicker> SymbolPicker::withoutCatalogue()
{
    return std::make_shared<ProposalOnlyPicker>();
}
