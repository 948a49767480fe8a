// "Apps Olvy can control": the grants with their revoke, and while machine access is on, allowing one by name.
import { useState, type FormEvent } from 'react';
import { Button, Field } from '../../../components/ui';
import { useAppGrants } from '../api/app-grants';
import { useAllowApp, useRevokeApp } from '../hooks/use-machine-pane';
import { usePages } from '../hooks/use-pages';
import { errorStyle, hintStyle, Pager, PaneRow } from './pane-parts';

export function AppGrantsSection({ accessOn, dimmed }: { readonly accessOn: boolean; readonly dimmed: boolean }) {
  const grants = useAppGrants();
  const { revoke, pending: revoking, failed } = useRevokeApp();
  const [name, setName] = useState('');
  const { allow, pending: allowing, error } = useAllowApp(() => setName(''));
  const pages = usePages(grants.data ?? []);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === '' || allowing) return;
    allow(name.trim());
  };
  let body;
  if (grants.isError) body = <p className="text-xs">Couldn&apos;t load the app list — reopen Settings to retry.</p>;
  else if (grants.isPending) body = <p className="text-xs">loading…</p>;
  else if (pages.rows.length === 0) {
    body = (
      <p className="text-xs">
        None yet. Olvy asks before she drives an app for the first time — allow it there, and it shows up here to revoke
        any time.
      </p>
    );
  } else {
    body = (
      <ul className="flex flex-col gap-1.5" aria-label="Allowed apps">
        {pages.rows.map((grant) => (
          <li key={grant.bundle_id} className="flex flex-col gap-0.5">
            <div className="flex items-center gap-2 text-sm">
              <span className="flex-1">{grant.display_name}</span>
              <Button
                variant="secondary"
                className="px-3 py-1"
                aria-label={`Revoke ${grant.display_name}`}
                disabled={revoking}
                onClick={() => revoke(grant.bundle_id)}
              >
                Revoke
              </Button>
            </div>
            {failed?.bundleId === grant.bundle_id && (
              <p role="alert" className="text-xs" style={errorStyle}>
                {failed.message}
              </p>
            )}
          </li>
        ))}
      </ul>
    );
  }
  return (
    <PaneRow title="Apps Olvy can control" dimmed={dimmed}>
      {body}
      <Pager {...pages} />
      {accessOn && (
        <form className="flex items-end gap-2" onSubmit={submit}>
          <Field
            className="flex-1"
            label="Allow an app"
            placeholder="App name, e.g. Pages"
            value={name}
            error={error}
            onChange={(event) => setName(event.target.value)}
          />
          <Button type="submit" className="px-3 py-2" disabled={name.trim() === '' || allowing}>
            Allow
          </Button>
        </form>
      )}
      <p className="text-xs" style={hintStyle}>
        Seeing your screen and controlling an app are separate — Olvy can read what&apos;s open, but she clicks or types
        only in apps you&apos;ve allowed here, and only while their signature matches. The app must be running to allow
        it.
      </p>
    </PaneRow>
  );
}
