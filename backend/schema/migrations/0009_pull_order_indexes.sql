-- Indexes in the pull's own order. A pull reads `order=<column>.desc.nullslast`; the
-- (clinic_id, <column>) indexes of 0002 read backwards give NULLS FIRST, so PostgreSQL sorted
-- the clinic's whole table for every page. These match the order exactly, so a page is an
-- index range read. The 0002 indexes stay for the other readers.
create index if not exists patients_pull_order on public.patients (clinic_id, updated_at desc nulls last);
create index if not exists visits_pull_order on public.visits (clinic_id, updated_at desc nulls last);
create index if not exists medicines_pull_order on public.medicines (clinic_id, updated_at desc nulls last);
create index if not exists doctors_pull_order on public.doctors (clinic_id, updated_at desc nulls last);
create index if not exists expenses_pull_order on public.expenses (clinic_id, updated_at desc nulls last);
create index if not exists prescriptions_pull_order
  on public.prescriptions (clinic_id, created_at desc nulls last);
create index if not exists prescription_items_pull_order
  on public.prescription_items (clinic_id, created_at desc nulls last);
create index if not exists medicine_dispenses_pull_order
  on public.medicine_dispenses (clinic_id, created_at desc nulls last);
create index if not exists appointments_pull_order
  on public.appointments (clinic_id, updated_at desc nulls last);
create index if not exists invoices_pull_order on public.invoices (clinic_id, updated_at desc nulls last);
create index if not exists invoice_items_pull_order
  on public.invoice_items (clinic_id, created_at desc nulls last);
create index if not exists lab_reports_pull_order
  on public.lab_reports (clinic_id, updated_at desc nulls last);
