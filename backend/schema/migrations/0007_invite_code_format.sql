-- An invite code is always of the form the sign-up hook draws: eight characters of the
-- alphabet without I, O, 0 and 1. A short or guessable code set by hand would let anyone
-- join the clinic. Codes stored before this rule are left as they are (not valid); every
-- new or changed code must follow it.
alter table public.clinics
  add constraint clinics_invite_code_format
  check (invite_code ~ '^[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{8}$') not valid;
