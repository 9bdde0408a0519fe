-- Every row belongs to one clinic and is visible only to that clinic's staff; only active
-- staff write. Nothing is ever deleted by the application, so no role may delete.

grant usage on schema public to anon, authenticated, service_role;

do $$
declare
  t text;
begin
  foreach t in array app_private.record_tables() loop
    execute format('alter table public.%I enable row level security', t);
    execute format('grant select, insert, update on public.%I to authenticated', t);
    execute format('grant all on public.%I to service_role', t);
    execute format($p$create policy clinic_read on public.%I for select to authenticated
                      using (clinic_id = (select app_private.current_clinic_id()))$p$, t);
    execute format($p$create policy clinic_insert on public.%I for insert to authenticated
                      with check (clinic_id = (select app_private.current_clinic_id())
                                  and (select app_private.is_active_member()))$p$, t);
    execute format($p$create policy clinic_update on public.%I for update to authenticated
                      using (clinic_id = (select app_private.current_clinic_id()))
                      with check (clinic_id = (select app_private.current_clinic_id())
                                  and (select app_private.is_active_member()))$p$, t);
  end loop;
end
$$;

alter table public.clinics enable row level security;
grant select, update on public.clinics to authenticated;
grant all on public.clinics to service_role;
create policy clinic_read on public.clinics for select to authenticated
  using (id = (select app_private.current_clinic_id()));
create policy clinic_admin_update on public.clinics for update to authenticated
  using (id = (select app_private.current_clinic_id()) and (select app_private.is_active_admin()))
  with check (id = (select app_private.current_clinic_id()));

-- Profiles are created only by the sign-up hook. A user always reads their own profile
-- (so that a deactivated account learns it is deactivated); the rest of the clinic's
-- staff are visible to the clinic.
alter table public.profiles enable row level security;
grant select, update on public.profiles to authenticated;
grant all on public.profiles to service_role;
create policy profile_read on public.profiles for select to authenticated
  using (id = auth.uid() or clinic_id = (select app_private.current_clinic_id()));
create policy profile_update on public.profiles for update to authenticated
  using (id = auth.uid()
         or (clinic_id = (select app_private.current_clinic_id())
             and (select app_private.is_active_admin())))
  with check (clinic_id = (select app_private.current_clinic_id()));

-- Helpers of the private schema run only inside policies, triggers and the functions above.
revoke execute on all functions in schema app_private from public;
grant execute on function app_private.current_clinic_id(), app_private.is_active_member(),
  app_private.is_active_admin() to authenticated, service_role, storage_admin;
