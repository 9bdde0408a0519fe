import Tovira.Expenses
import Tovira.Theme

// The expense list, holding the expenses page's view for its header and cards: they see no ids
// outside themselves.
RefreshableListView {
    property ExpensesView pageView
}
