-- Database roles of the stand-in. A hosted project already has these; the stand-in
-- creates them. The server logs in as `authenticator` and switches per request.
do $$
declare
  wanted record;
begin
  for wanted in
    select * from (values
      ('anon', 'nologin noinherit'),
      ('authenticated', 'nologin noinherit'),
      ('service_role', 'nologin noinherit bypassrls'),
      ('auth_admin', 'nologin noinherit'),
      ('storage_admin', 'nologin noinherit'),
      ('authenticator', 'login noinherit nosuperuser nocreatedb nocreaterole')
    ) as roles(name, options)
  loop
    if not exists (select 1 from pg_roles where rolname = wanted.name) then
      execute format('create role %I %s', wanted.name, wanted.options);
    end if;
  end loop;
end
$$;

grant anon, authenticated, service_role, auth_admin, storage_admin to authenticator;

-- Extensions live apart from the exposed schema, so that none of their functions can be
-- called through the REST interface.
create schema if not exists extensions;
grant usage on schema extensions to anon, authenticated, service_role, auth_admin, storage_admin;
create extension if not exists pgcrypto schema extensions;
