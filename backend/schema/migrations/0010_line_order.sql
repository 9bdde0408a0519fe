-- The order in which the lines of one invoice or prescription were stored. All lines of one
-- insert share its `created_at`, so a device that pulls them had no order to show them in.
-- `line_seq` is taken from one server-wide sequence as each line is inserted (the rows of one
-- request in the order it sends them); it never changes afterwards, whatever a client sends.
-- Lines stored before this migration keep what they hold and have no `line_seq`.
create sequence if not exists app_private.line_seq;

alter table public.prescription_items add column if not exists line_seq bigint;
alter table public.invoice_items add column if not exists line_seq bigint;

create or replace function app_private.set_line_seq() returns trigger
language plpgsql security definer set search_path = pg_catalog, public
as $$
begin
  if tg_op = 'INSERT' then
    new.line_seq := nextval('app_private.line_seq');
  else
    new.line_seq := old.line_seq;
  end if;
  return new;
end
$$;

drop trigger if exists prescription_items_line_seq on public.prescription_items;
create trigger prescription_items_line_seq before insert or update on public.prescription_items
  for each row execute function app_private.set_line_seq();
drop trigger if exists invoice_items_line_seq on public.invoice_items;
create trigger invoice_items_line_seq before insert or update on public.invoice_items
  for each row execute function app_private.set_line_seq();
