// The script of an HTML page whose movie has buttons: a press or Enter or
// Space on a focused button runs its release actions on the page's frames,
// which are the positions of its CSS animations. It finds its <svg> as its
// own parent, not by id, so that copies of one page's fragment pasted into
// another step each on their own. A chart's buttons are named again by
// the slide they go to, and a button that a step hides hands the focus on
// to the one that shows in its place, when it shows the focus. No dependencies,
// no request; it holds no '<' or '&', so that it reads the same as XML.
#pragma once

namespace swfgen::playback {

// $RATE, $FRAMES and $ACTIONS (frame index to action codes: S stop, P
// play, n next frame, p previous frame, gK; go to frame K) are filled in.
// A chart's <svg> holds each frame's name in data-s, a JSON array.
inline constexpr const char* kPageScript =
    R"js((()=>{const s=document.currentScript.parentNode,r=$RATE,F=$FRAMES,A=$ACTIONS,L=s.dataset.s?JSON.parse(s.dataset.s):0,B=()=>s.querySelectorAll(".b"),V=b=>b.checkVisibility({visibilityProperty:!0});
let f=0,p=!1,t=0,j=!1;
const an=()=>s.getAnimations({subtree:!0});
const now=()=>{const a=an()[0];if(j||!a)return f;const g=a.effect.getComputedTiming();return Math.min(F-1,Math.floor((g.progress||0)*F))};
const to=(o,g)=>{for(const m of o.matchAll(/g(\d+);|[np]/g))g=m[1]?+m[1]:m[0]=="n"?g+1:g-1;return Math.max(0,Math.min(g,F-1))};
const show=()=>{for(const a of an()){a.effect.updateTiming({iterations:1/0,delay:0});a.pause();a.currentTime=(f+.5)*1e3/r}if(L)for(const b of B())if(b.dataset.n){const k=to(b.dataset.a,f);b.setAttribute("aria-label",b.dataset.n+(k!=f?": "+L[k]:""))}};
const run=(o,d)=>{for(const m of o.matchAll(/g(\d+);|./g)){const c=m[0];if(c=="S")p=!1;else if(c=="P")p=!0;else{const k=c=="n"?f+1:c=="p"?f-1:+m[1];p=!1;if(k>=0)if(F>k)if(k!=f){f=k;show();if(d>64)return;if(A[f])run(A[f],d+1)}}}};
const tick=()=>{if(!p){clearInterval(t);return}f=F>f+1?f+1:0;show();if(A[f])run(A[f],0)};
const go=b=>{const h=b.matches(":focus-visible");f=now();j=!0;clearInterval(t);run(b.dataset.a,0);show();if(p)t=setInterval(tick,1e3/r);if(h)if(!V(b))for(const c of B())if(c.dataset.d==b.dataset.d)if(V(c)){c.focus();break}};
s.addEventListener("click",e=>{const b=e.target.closest(".b");if(b)go(b)});
s.addEventListener("keydown",e=>{const b=e.target.closest(".b");if(b)if(e.key=="Enter"||e.key==" "){e.preventDefault();go(b)}})})())js";

}  // namespace swfgen::playback
