-- Access follows the active switch: a deactivated account's token reads and writes nothing
-- of its clinic (records, other staff, the clinic and its invite code, lab files), whatever
-- client it uses, not only in the application's own sign-in check. Turning the account active
-- again restores access at once. `check_invite_code` stays callable by anyone.
--
-- Every row policy (records, clinics, profiles, storage objects) scopes by
-- `app_private.current_clinic_id()`, so that function now gives the clinic of an active
-- profile only. For an inactive one it gives null, which matches no row and passes no check;
-- the record trigger refuses an insert without a clinic. The one row such a user still reads
-- is their own profile (policy `profile_read`), so that the application can tell them the
-- account is deactivated rather than missing.
create or replace function app_private.current_clinic_id() returns uuid
language sql stable security definer set search_path = pg_catalog, public
as $$ select clinic_id from public.profiles where id = auth.uid() and is_active $$;
