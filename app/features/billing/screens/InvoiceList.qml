import Tovira.Billing
import Tovira.Theme

// The invoice list, holding the billing page's view for its cards: a delegate sees no ids
// outside itself.
RefreshableListView {
    property BillingView pageView
}
