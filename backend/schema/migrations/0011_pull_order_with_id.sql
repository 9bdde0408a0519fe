-- The pull's order ends with the id, which breaks ties in the time so that offset pages neither
-- repeat nor skip rows. The indexes of 0009 stop at the time: PostgreSQL read every row up to
-- the page in index order and sorted each run of equal times again, about half of a deep page's
-- cost (140 ms a page of 500 at offset 250,000). These hold the whole order, so a page is an
-- index walk with no sort; they replace those of 0009.
drop index if exists public.patients_pull_order;
create index if not exists patients_pull_order_by_id on public.patients (clinic_id, updated_at desc nulls last, id);
drop index if exists public.visits_pull_order;
create index if not exists visits_pull_order_by_id on public.visits (clinic_id, updated_at desc nulls last, id);
drop index if exists public.medicines_pull_order;
create index if not exists medicines_pull_order_by_id on public.medicines (clinic_id, updated_at desc nulls last, id);
drop index if exists public.doctors_pull_order;
create index if not exists doctors_pull_order_by_id on public.doctors (clinic_id, updated_at desc nulls last, id);
drop index if exists public.expenses_pull_order;
create index if not exists expenses_pull_order_by_id on public.expenses (clinic_id, updated_at desc nulls last, id);
drop index if exists public.prescriptions_pull_order;
create index if not exists prescriptions_pull_order_by_id on public.prescriptions (clinic_id, created_at desc nulls last, id);
drop index if exists public.prescription_items_pull_order;
create index if not exists prescription_items_pull_order_by_id on public.prescription_items (clinic_id, created_at desc nulls last, id);
drop index if exists public.medicine_dispenses_pull_order;
create index if not exists medicine_dispenses_pull_order_by_id on public.medicine_dispenses (clinic_id, created_at desc nulls last, id);
drop index if exists public.appointments_pull_order;
create index if not exists appointments_pull_order_by_id on public.appointments (clinic_id, updated_at desc nulls last, id);
drop index if exists public.invoices_pull_order;
create index if not exists invoices_pull_order_by_id on public.invoices (clinic_id, updated_at desc nulls last, id);
drop index if exists public.invoice_items_pull_order;
create index if not exists invoice_items_pull_order_by_id on public.invoice_items (clinic_id, created_at desc nulls last, id);
drop index if exists public.lab_reports_pull_order;
create index if not exists lab_reports_pull_order_by_id on public.lab_reports (clinic_id, updated_at desc nulls last, id);
