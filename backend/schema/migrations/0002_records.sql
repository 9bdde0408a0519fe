-- The clinic's record tables, kept in step with each device's local database.
--
-- Column types follow what the client sends and reads back:
--   * ids and author ids are uuid; references name the parent together with its clinic,
--     so that a row can only point at a row of the same clinic;
--   * money is numeric(12,2), counts and stock are integer, flags boolean;
--   * server-set times (`created_at`, `updated_at`, `visit_date`) and `scheduled_at`
--     (always sent in UTC with "Z") are timestamptz and go back with an offset;
--   * `prescription_date`, `dispensed_at` and `expense_date` are sent as the device's
--     wall-clock time without a zone, so they are timestamp (without time zone): they come
--     back as the same wall-clock text, which the device reads as the same local instant
--     (a timestamptz would pin them to the server's zone and move them);
--   * `date_of_birth` and `follow_up_date` are sent as year-month-day and are date.

create table public.patients (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  patient_number text,
  full_name text not null,
  mobile text not null,
  cnic text,
  date_of_birth date,
  age integer,
  gender text,
  blood_group text,
  address text,
  allergies text,
  emergency_contact text,
  notes text,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (id, clinic_id),
  unique (clinic_id, patient_number)
);

create table public.visits (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  patient_id uuid not null,
  doctor_id uuid,
  visit_date timestamptz not null default now(),
  chief_complaint text,
  symptoms text,
  diagnosis text,
  blood_pressure text,
  pulse text,
  temperature text,
  oxygen_saturation text,
  weight text,
  height text,
  doctor_notes text,
  follow_up_date date,
  visit_type text,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (id, clinic_id),
  foreign key (patient_id, clinic_id) references public.patients (id, clinic_id)
);

create table public.medicines (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  medicine_name text not null,
  generic_name text,
  strength text,
  dosage_form text,
  manufacturer text,
  instructions text,
  is_active boolean not null default true,
  stock_quantity integer not null default 0,
  low_stock_threshold integer,
  unit text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (id, clinic_id)
);

create table public.doctors (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  full_name text not null,
  specialization text,
  qualification text,
  phone text,
  email text,
  is_active boolean not null default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.expenses (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  category text not null,
  amount numeric(12, 2) not null default 0,
  expense_date timestamp not null,
  description text,
  payment_method text,
  recorded_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- One prescription per visit: a second one is a unique violation (23505).
create table public.prescriptions (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  visit_id uuid not null,
  patient_id uuid not null,
  doctor_id uuid,
  prescription_date timestamp not null,
  instructions text,
  created_at timestamptz not null default now(),
  unique (id, clinic_id),
  constraint prescriptions_visit_id_key unique (visit_id),
  foreign key (visit_id, clinic_id) references public.visits (id, clinic_id),
  foreign key (patient_id, clinic_id) references public.patients (id, clinic_id)
);

create table public.prescription_items (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  prescription_id uuid not null,
  medicine_id uuid,
  medicine_name_snapshot text not null,
  strength_snapshot text,
  dosage text,
  frequency text,
  duration text,
  duration_unit text,
  route text,
  instructions text,
  created_at timestamptz not null default now(),
  unique (id, clinic_id),
  foreign key (prescription_id, clinic_id) references public.prescriptions (id, clinic_id),
  foreign key (medicine_id, clinic_id) references public.medicines (id, clinic_id)
);

create table public.medicine_dispenses (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  prescription_item_id uuid,
  medicine_id uuid not null,
  medicine_name_snapshot text not null,
  quantity_dispensed integer not null,
  dispensed_at timestamp not null,
  dispensed_by uuid,
  created_at timestamptz not null default now(),
  foreign key (prescription_item_id, clinic_id) references public.prescription_items (id, clinic_id),
  foreign key (medicine_id, clinic_id) references public.medicines (id, clinic_id)
);

create table public.appointments (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  patient_id uuid not null,
  scheduled_at timestamptz not null,
  status text not null default 'scheduled',
  reason text,
  notes text,
  doctor_name text,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  foreign key (patient_id, clinic_id) references public.patients (id, clinic_id)
);

create table public.invoices (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  invoice_number text,
  patient_id uuid not null,
  visit_id uuid,
  total_amount numeric(12, 2) not null default 0,
  status text not null default 'pending',
  notes text,
  diagnosis text,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (id, clinic_id),
  unique (clinic_id, invoice_number),
  foreign key (patient_id, clinic_id) references public.patients (id, clinic_id),
  foreign key (visit_id, clinic_id) references public.visits (id, clinic_id)
);

create table public.invoice_items (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  invoice_id uuid not null,
  item_name text not null default 'Unknown Item',
  quantity integer not null default 1,
  unit_price numeric(12, 2) not null default 0,
  category text,
  created_at timestamptz not null default now(),
  foreign key (invoice_id, clinic_id) references public.invoices (id, clinic_id)
);

create table public.lab_reports (
  id uuid primary key,
  clinic_id uuid not null references public.clinics (id),
  patient_id uuid not null,
  visit_id uuid,
  report_type text not null default 'General',
  status text not null default 'pending',
  summary text,
  file_path text,
  file_name text,
  uploaded_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  foreign key (patient_id, clinic_id) references public.patients (id, clinic_id),
  foreign key (visit_id, clinic_id) references public.visits (id, clinic_id)
);

-- Pull reads order by these, newest first.
create index on public.patients (clinic_id, updated_at);
create index on public.visits (clinic_id, updated_at);
create index on public.medicines (clinic_id, updated_at);
create index on public.doctors (clinic_id, updated_at);
create index on public.expenses (clinic_id, updated_at);
create index on public.prescriptions (clinic_id, created_at);
create index on public.prescription_items (clinic_id, created_at);
create index on public.medicine_dispenses (clinic_id, created_at);
create index on public.appointments (clinic_id, updated_at);
create index on public.invoices (clinic_id, updated_at);
create index on public.invoice_items (clinic_id, created_at);
create index on public.lab_reports (clinic_id, updated_at);

-- Per-clinic running numbers; the row lock of the upsert makes concurrent inserts wait
-- for each other, so no two rows get the same number.
create table app_private.clinic_counters (
  clinic_id uuid not null references public.clinics (id),
  kind text not null,
  last_value integer not null,
  primary key (clinic_id, kind)
);

create or replace function app_private.next_number(p_clinic uuid, p_kind text) returns integer
language sql volatile set search_path = pg_catalog, public
as $$
  insert into app_private.clinic_counters as c (clinic_id, kind, last_value)
  values (p_clinic, p_kind, 1)
  on conflict (clinic_id, kind) do update set last_value = c.last_value + 1
  returning last_value
$$;

-- The clinic's record tables, which share their server columns and row security.
create or replace function app_private.record_tables() returns text[]
language sql immutable
as $$
  select array['patients', 'visits', 'medicines', 'doctors', 'expenses', 'prescriptions',
               'prescription_items', 'medicine_dispenses', 'appointments', 'invoices',
               'invoice_items', 'lab_reports']
$$;

-- Columns the server fills: whatever a client sends for them is replaced.
create or replace function app_private.set_server_columns() returns trigger
language plpgsql security definer set search_path = pg_catalog, public
as $$
declare
  patch jsonb;
  clinic uuid;
  known boolean;
begin
  if tg_op = 'INSERT' then
    clinic := app_private.current_clinic_id();
    if clinic is null then
      raise exception 'permission denied: no clinic for this account' using errcode = '42501';
    end if;
    patch := jsonb_build_object('clinic_id', clinic, 'created_at', now(), 'updated_at', now(),
                                'patient_number', null, 'invoice_number', null,
                                'visit_date', now());
    -- An upsert over an existing id goes on as an update; it must not use up a number.
    if tg_table_name in ('patients', 'invoices') then
      execute format('select exists (select 1 from public.%I where id = $1)', tg_table_name)
        into known using new.id;
      if not known and tg_table_name = 'patients' then
        patch := patch || jsonb_build_object('patient_number',
          'P-' || lpad(app_private.next_number(clinic, 'patient')::text, 5, '0'));
      elsif not known then
        patch := patch || jsonb_build_object('invoice_number',
          'INV-' || lpad(app_private.next_number(clinic, 'invoice')::text, 5, '0'));
      end if;
    end if;
  else
    select jsonb_object_agg(key, value) into patch from jsonb_each(to_jsonb(old))
    where key in ('id', 'clinic_id', 'created_at', 'patient_number', 'invoice_number', 'visit_date');
    patch := patch || jsonb_build_object('updated_at', now());
  end if;
  return jsonb_populate_record(new, patch);
end
$$;

do $$
declare
  t text;
begin
  foreach t in array app_private.record_tables() loop
    execute format('create trigger %I before insert or update on public.%I for each row '
                   'execute function app_private.set_server_columns()', t || '_server_columns', t);
  end loop;
end
$$;
