-- Accounts, sessions and refresh tokens of the stand-in's auth service.
create schema if not exists auth authorization auth_admin;
grant usage on schema auth to anon, authenticated, service_role, storage_admin;

create table auth.users (
  id uuid primary key default gen_random_uuid(),
  aud text not null default 'authenticated',
  role text not null default 'authenticated',
  email text not null unique check (email = lower(email)),
  encrypted_password text not null,
  email_confirmed_at timestamptz,
  confirmation_sent_at timestamptz,
  last_sign_in_at timestamptz,
  raw_app_meta_data jsonb not null default '{"provider":"email","providers":["email"]}',
  raw_user_meta_data jsonb not null default '{}',
  banned_until timestamptz,
  is_anonymous boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- Only a SHA-256 of each refresh token is kept, so a copy of the table grants nothing.
create table auth.refresh_tokens (
  id bigserial primary key,
  token_hash text not null unique,
  parent_hash text,
  session_id uuid not null references auth.sessions (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  revoked boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index on auth.refresh_tokens (parent_hash);
create index on auth.refresh_tokens (session_id);

alter table auth.users owner to auth_admin;
alter table auth.sessions owner to auth_admin;
alter table auth.refresh_tokens owner to auth_admin;
alter sequence auth.refresh_tokens_id_seq owner to auth_admin;

-- The caller's claims, as the REST layer sets them for each request.
create or replace function auth.jwt() returns jsonb
language sql stable
as $$
  select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

-- One claim of the caller: set on its own, or else read from the claims.
create or replace function auth.jwt_claim(claim text) returns text
language sql stable
as $$
  select coalesce(nullif(current_setting('request.jwt.claim.' || claim, true), ''),
                  auth.jwt() ->> claim)
$$;

create or replace function auth.uid() returns uuid
language sql stable
as $$ select auth.jwt_claim('sub')::uuid $$;

create or replace function auth.role() returns text
language sql stable
as $$ select auth.jwt_claim('role') $$;

create or replace function auth.email() returns text
language sql stable
as $$ select auth.jwt_claim('email') $$;

grant execute on function auth.jwt(), auth.jwt_claim(text), auth.uid(), auth.role(), auth.email()
  to anon, authenticated, service_role, storage_admin;

-- Auth answers carry times as RFC 3339 in UTC with "Z".
create or replace function auth.rfc3339(ts timestamptz) returns text
language sql immutable
as $$ select to_char(ts at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"') $$;

-- The user object of auth answers.
create or replace function auth.user_json(u auth.users) returns json
language sql stable
as $$
  select json_build_object(
    'id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, 'phone', '',
    'email_confirmed_at', auth.rfc3339(u.email_confirmed_at),
    'phone_confirmed_at', null,
    'confirmed_at', auth.rfc3339(u.email_confirmed_at),
    'confirmation_sent_at', auth.rfc3339(u.confirmation_sent_at),
    'recovery_sent_at', null, 'new_email', null, 'email_change_sent_at', null,
    'last_sign_in_at', auth.rfc3339(u.last_sign_in_at),
    'app_metadata', u.raw_app_meta_data,
    'user_metadata', u.raw_user_meta_data || jsonb_build_object('email_verified', u.email_confirmed_at is not null),
    'identities', json_build_array(json_build_object(
        'identity_id', u.id, 'id', u.id, 'user_id', u.id,
        'identity_data', json_build_object('email', u.email, 'sub', u.id, 'email_verified', true),
        'provider', 'email', 'last_sign_in_at', auth.rfc3339(u.last_sign_in_at),
        'created_at', auth.rfc3339(u.created_at), 'updated_at', auth.rfc3339(u.updated_at),
        'email', u.email)),
    'created_at', auth.rfc3339(u.created_at), 'updated_at', auth.rfc3339(u.updated_at),
    'banned_until', auth.rfc3339(u.banned_until), 'is_anonymous', u.is_anonymous)
$$;
alter function auth.user_json(auth.users) owner to auth_admin;
