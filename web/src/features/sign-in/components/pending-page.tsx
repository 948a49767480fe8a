import { Link } from 'react-router';

/** Stands in for the sign-in pages that are not built yet (second factor, password reset). */
export function PendingSignInPage({ title }: { readonly title: string }) {
  return (
    <main className="page">
      <h1>{title}</h1>
      <p className="muted">This page is not available in this build yet.</p>
      <Link to="/login">Back to sign-in</Link>
    </main>
  );
}
