-- Clinics, their staff profiles, the sign-up hook and the invite-code check.
--
-- Time columns: `created_at`/`updated_at` are timestamptz set by the server (sent back
-- with an offset, so every client reads the same instant).

create schema if not exists app_private;
revoke all on schema app_private from public;
grant usage on schema app_private to anon, authenticated, service_role, storage_admin;

create table public.clinics (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  invite_code text not null unique,
  is_active boolean not null default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  clinic_id uuid not null references public.clinics (id),
  full_name text not null,
  email text not null,
  phone text,
  role text not null default 'receptionist' check (role in ('admin', 'doctor', 'receptionist')),
  is_active boolean not null default true,
  dark_mode boolean not null default false,
  notifications_enabled boolean not null default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index on public.profiles (clinic_id);

-- The caller's own profile facts, read past row-level security.
create or replace function app_private.current_clinic_id() returns uuid
language sql stable security definer set search_path = pg_catalog, public
as $$ select clinic_id from public.profiles where id = auth.uid() $$;

create or replace function app_private.is_active_member() returns boolean
language sql stable security definer set search_path = pg_catalog, public
as $$ select coalesce((select is_active from public.profiles where id = auth.uid()), false) $$;

create or replace function app_private.is_active_admin() returns boolean
language sql stable security definer set search_path = pg_catalog, public
as $$
  select coalesce((select is_active and role = 'admin' from public.profiles where id = auth.uid()),
                  false)
$$;

revoke all on function app_private.current_clinic_id(), app_private.is_active_member(),
  app_private.is_active_admin() from public;
grant execute on function app_private.current_clinic_id(), app_private.is_active_member(),
  app_private.is_active_admin() to authenticated, service_role, storage_admin;

-- Eight characters of the alphabet without I, O, 0 and 1.
create or replace function app_private.new_invite_code() returns text
language plpgsql volatile set search_path = pg_catalog, public
as $$
declare
  alphabet constant text := 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
  bytes bytea := extensions.gen_random_bytes(8);
  code text := '';
begin
  for i in 0..7 loop
    code := code || substr(alphabet, (get_byte(bytes, i) % 32) + 1, 1);
  end loop;
  return code;
end
$$;

create or replace function app_private.normalized_code(p_code text) returns text
language sql immutable
as $$ select upper(btrim(coalesce(p_code, ''))) $$;

-- Runs inside the sign-up transaction: a failure here creates no user.
create or replace function app_private.handle_new_user() returns trigger
language plpgsql security definer set search_path = pg_catalog, public
as $$
declare
  meta jsonb := coalesce(new.raw_user_meta_data, '{}');
  mode text := meta ->> 'signup_mode';
  clinic_name text := btrim(coalesce(meta ->> 'clinic_name', ''));
  target_clinic uuid;
  new_role text;
begin
  if mode is null then
    mode := case when clinic_name <> '' then 'create_clinic' else 'join_clinic' end;
  end if;

  if mode = 'create_clinic' then
    if clinic_name = '' then
      raise exception 'clinic name is required' using errcode = 'P0001';
    end if;
    loop
      begin
        insert into public.clinics (name, invite_code)
        values (clinic_name, app_private.new_invite_code())
        returning id into target_clinic;
        exit;
      exception when unique_violation then
        -- another clinic holds the drawn code: draw again
      end;
    end loop;
    new_role := 'admin';
  elsif mode = 'join_clinic' then
    select id into target_clinic from public.clinics
    where invite_code = app_private.normalized_code(meta ->> 'invite_code') and is_active;
    if target_clinic is null then
      raise exception 'invalid invite code' using errcode = 'P0001';
    end if;
    new_role := 'receptionist';
  else
    raise exception 'unknown signup mode' using errcode = 'P0001';
  end if;

  insert into public.profiles (id, clinic_id, full_name, email, phone, role)
  values (new.id, target_clinic, coalesce(meta ->> 'full_name', ''), new.email,
          nullif(meta ->> 'phone', ''), new_role);
  return new;
end
$$;

create trigger on_auth_user_created
  after insert on auth.users
  for each row execute function app_private.handle_new_user();

-- Callable without an account, before sign-up: fails for a code that opens no clinic.
create or replace function public.check_invite_code(p_code text) returns boolean
language plpgsql stable security definer set search_path = pg_catalog, public
as $$
begin
  if not exists (select 1 from public.clinics
                 where invite_code = app_private.normalized_code(p_code) and is_active) then
    raise exception 'invalid invite code' using errcode = 'P0001';
  end if;
  return true;
end
$$;
revoke all on function public.check_invite_code(text) from public;
grant execute on function public.check_invite_code(text) to anon, authenticated, service_role;

-- Server-kept columns of clinics; only the clinic's active admins reach this (policy).
create or replace function app_private.guard_clinic_update() returns trigger
language plpgsql set search_path = pg_catalog, public
as $$
begin
  new.id := old.id;
  new.created_at := old.created_at;
  new.updated_at := now();
  return new;
end
$$;
create trigger clinics_guard before update on public.clinics
  for each row execute function app_private.guard_clinic_update();

-- Who may change what in a profile: the user their own details, the clinic's admins the
-- role and access of anyone in the clinic, and the clinic always keeps an active admin.
create or replace function app_private.guard_profile_update() returns trigger
language plpgsql security definer set search_path = pg_catalog, public
as $$
declare
  caller public.profiles;
begin
  new.id := old.id;
  new.clinic_id := old.clinic_id;
  new.email := old.email;
  new.created_at := old.created_at;
  new.updated_at := now();

  if auth.uid() is not null then
    select * into caller from public.profiles where id = auth.uid();
    if caller.id is null or not caller.is_active then
      raise exception 'permission denied: this account cannot make changes' using errcode = '42501';
    end if;
    if (new.role, new.is_active) is distinct from (old.role, old.is_active)
       and (caller.role <> 'admin' or caller.clinic_id <> old.clinic_id) then
      raise exception 'permission denied: only a clinic admin changes roles and access'
        using errcode = '42501';
    end if;
    if (new.full_name, new.phone, new.dark_mode, new.notifications_enabled)
         is distinct from (old.full_name, old.phone, old.dark_mode, old.notifications_enabled)
       and old.id <> caller.id then
      raise exception 'permission denied: only the user changes their own details'
        using errcode = '42501';
    end if;
  end if;

  if old.role = 'admin' and old.is_active and not (new.role = 'admin' and new.is_active) then
    -- Serialise admin changes per clinic so that two admins cannot demote each other at once.
    perform 1 from public.clinics where id = old.clinic_id for update;
    if not exists (select 1 from public.profiles
                   where clinic_id = old.clinic_id and id <> old.id
                     and role = 'admin' and is_active) then
      raise exception 'the clinic must keep at least one active admin' using errcode = 'P0001';
    end if;
  end if;
  return new;
end
$$;
create trigger profiles_guard before update on public.profiles
  for each row execute function app_private.guard_profile_update();
