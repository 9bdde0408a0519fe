-- Published program versions, one row per platform, readable without an account.
create table public.app_versions (
  id uuid primary key default gen_random_uuid(),
  platform text not null unique,
  latest_version text not null,
  download_url text not null,
  release_notes text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

alter table public.app_versions enable row level security;
grant select on public.app_versions to anon, authenticated;
grant all on public.app_versions to service_role;
create policy app_versions_read on public.app_versions for select to anon, authenticated
  using (true);
