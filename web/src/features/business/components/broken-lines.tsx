// A synced text shown with its line-break tags as line breaks. The text comes
// from an outside system, so it stays text: no markup is ever made from it.
import { Fragment } from 'react';
import { breakLines } from '../hooks/pm-format';

export function BrokenLines({ text }: { readonly text: string }) {
  return (
    <>
      {breakLines(text).map((line, index) => (
        <Fragment key={index}>
          {index > 0 && <br />}
          {line}
        </Fragment>
      ))}
    </>
  );
}
