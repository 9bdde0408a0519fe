-- Lab report files: bucket "lab-reports", objects under "<clinic id>/<patient id>/...".
-- Staff read their clinic's folder; active staff write it (an upsert needs both).
insert into storage.buckets (id, name, public) values ('lab-reports', 'lab-reports', false)
on conflict (id) do nothing;

create policy lab_reports_read on storage.objects for select to authenticated
  using (bucket_id = 'lab-reports'
         and (storage.foldername(name))[1] = (select app_private.current_clinic_id())::text);
create policy lab_reports_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'lab-reports'
              and (storage.foldername(name))[1] = (select app_private.current_clinic_id())::text
              and (select app_private.is_active_member()));
create policy lab_reports_update on storage.objects for update to authenticated
  using (bucket_id = 'lab-reports'
         and (storage.foldername(name))[1] = (select app_private.current_clinic_id())::text)
  with check (bucket_id = 'lab-reports'
              and (storage.foldername(name))[1] = (select app_private.current_clinic_id())::text
              and (select app_private.is_active_member()));
