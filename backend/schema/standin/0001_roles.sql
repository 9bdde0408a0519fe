-- Database roles of the stand-in. A hosted project already has these; the stand-in
-- creates them. The server logs in as `authenticator` and switches per request.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'auth_admin') then
    create role auth_admin nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'storage_admin') then
    create role storage_admin nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticator') then
    create role authenticator login noinherit nosuperuser nocreatedb nocreaterole;
  end if;
end
$$;

grant anon, authenticated, service_role, auth_admin, storage_admin to authenticator;

-- Extensions live apart from the exposed schema, so that none of their functions can be
-- called through the REST interface.
create schema if not exists extensions;
grant usage on schema extensions to anon, authenticated, service_role, auth_admin, storage_admin;
create extension if not exists pgcrypto schema extensions;
