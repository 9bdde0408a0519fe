import Tovira.Medicines
import Tovira.Theme

// The catalogue page's list, which hands the page's view, typed, to its header and cards.
RefreshableListView {
    property MedicineManagementView pageView
}
