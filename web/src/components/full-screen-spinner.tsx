/** Black page with the accent ring; shown while the session is restored or a page's code loads. */
export function FullScreenSpinner() {
  return (
    <div className="full-screen-spinner" role="progressbar" aria-label="Loading" aria-busy="true">
      <div className="spinner-ring" />
    </div>
  );
}
